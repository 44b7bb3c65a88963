//! A syn-based derive cut down to what makes syn, quote and proc-macro2 build
//! as they do for a real one: parse the item, emit two impls.

use proc_macro::TokenStream;
use quote::quote;

#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    let input = syn::parse_macro_input!(input as syn::DeriveInput);
    let name = &input.ident;
    let text = name.to_string();
    let (impl_generics, ty_generics, where_clause) = input.generics.split_for_impl();
    let output = quote! {
        impl #impl_generics ::std::error::Error for #name #ty_generics #where_clause {}

        impl #impl_generics ::core::fmt::Display for #name #ty_generics #where_clause {
            fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {
                f.write_str(#text)
            }
        }
    };
    output.into()
}
